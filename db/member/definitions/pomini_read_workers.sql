-- The registered workers behind the terminal reads of a site: by card code
-- (kind 'M') and by worker number without its dash (kind 'J', typed at a face
-- tablet). A worker registered at another site of the member who clocks in
-- here is his all the same, so the day preparation matches reads against
-- every worker of the member and company; a site-bound user's own policy shows
-- him only his site's workers, hence this owner function. It answers for the
-- caller's own site only, and with the columns an arrival row takes.
create or replace function pomini_read_workers(p_comcode text, p_scode text, p_cards text[],
                                               p_junos text[])
    returns table (kind text, matchkey text, ljuno varchar, sucode text, ccode varchar,
                   ocode varchar)
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := coalesce(current_setting('pomini.site', true), '');
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    if coalesce(p_scode, '') = '' or (v_site <> '' and p_scode <> v_site) then
        raise exception 'the user''s own site only' using errcode = '42501';
    end if;
    return query
    select 'M'::text, l.rfcode::text, l.ljuno, coalesce(nullif(btrim(l.lsucode), ''), '##########'),
           l.lccode, l.locode
      from labor l
     where l.member_mid = me and l.lcomcode = p_comcode and l.rfcode = any (p_cards)
       and btrim(l.rfcode) <> ''
    union all
    select 'J'::text, replace(l.ljuno, '-', ''), l.ljuno,
           coalesce(nullif(btrim(l.lsucode), ''), '##########'), l.lccode, l.locode
      from labor l
     where cardinality(p_junos) > 0 and l.member_mid = me and l.lcomcode = p_comcode
       and replace(l.ljuno, '-', '') = any (p_junos);
end
$$;

revoke all on function pomini_read_workers(text, text, text[], text[]) from public;
grant execute on function pomini_read_workers(text, text, text[], text[]) to pomini_members;
