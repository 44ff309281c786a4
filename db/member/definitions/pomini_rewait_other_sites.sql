-- A worker's one departure of a day serves every site he arrived at: when a
-- correction, a delete or a chosen read changes it at one site, his arrival
-- rows of that date at the other sites go back to waiting (no minutes, none
-- computed) and are computed again when their site-day is queried. A
-- site-bound user's policies keep the other sites' rows from his statements,
-- so this owner function does that one update for him: from his own site only,
-- and only for workers with an arrival row at that site on that date. Returns
-- the number of rows put back to waiting.
create or replace function pomini_rewait_other_sites(p_comcode text, p_date text, p_scode text,
                                                     p_junos text[])
    returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
    -- Planned with the call's own arrays each time (see pomini_attach_reads).
    set plan_cache_mode = force_custom_plan
as $$
declare
    me varchar := pomini_mid();
    v_site text := coalesce(current_setting('pomini.site', true), '');
    n integer;
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    if coalesce(p_scode, '') = '' or (v_site <> '' and p_scode <> v_site) then
        raise exception 'the user''s own site only' using errcode = '42501';
    end if;
    if exists (select from unnest(p_junos) j(juno)
                where not exists (select from pliworkday p
                                   where p.member_mid = me and p.pliwdcomcode = p_comcode
                                     and p.pliwdnal = p_date and p.pliwdjuno = j.juno
                                     and p.pliwdscode = p_scode)) then
        raise exception 'a worker without an arrival at the site that day'
            using errcode = '42501';
    end if;
    update pliworkday p
       set pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null
     where p.member_mid = me and p.pliwdcomcode = p_comcode and p.pliwdnal = p_date
       and p.pliwdjuno = any (p_junos) and p.pliwdscode <> p_scode;
    get diagnostics n = row_count;
    return n;
end
$$;

revoke all on function pomini_rewait_other_sites(text, text, text, text[]) from public;
grant execute on function pomini_rewait_other_sites(text, text, text, text[]) to pomini_members;
