-- pnmrfauthj(member, company, site, application server address): registers a
-- face-recognition site with the terminal side.
-- Rules:
--  * Only for the calling member's own site with syschk "2"; otherwise nothing
--    happens and 0 is returned. A site-bound user names its own site only.
--  * plfacesite (terminal database) records the site and the address of the
--    application server that holds its member's data.
--  * plfaceauth (terminal database) is replaced with the site's workers in
--    progress (number without "-", card, name): what a tablet checks a typed
--    card code ("M") or worker number ("J") against.
--  * Returns the number of workers published.
create or replace function pnmrfauthj(p_mid text, p_comcode text, p_scode text, p_dbaddress text)
    returns integer
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    v_juno text[];
    v_card text[];
    v_name text[];
begin
    if pomini_mid() is null or p_mid is distinct from pomini_mid() then
        raise exception 'attendance of another member' using errcode = '42501';
    end if;
    -- The terminal database is written through a link, without the user's scope.
    perform pomini_require_site(p_scode);
    if not exists (select from site where member_mid = p_mid and scode = p_scode and syschk = '2') then
        return 0;
    end if;
    select coalesce(array_agg(replace(ljuno, '-', '') order by ljuno), '{}'),
           coalesce(array_agg(coalesce(rfcode, '') order by ljuno), '{}'),
           coalesce(array_agg(coalesce(lname, '') order by ljuno), '{}')
      into v_juno, v_card, v_name
      from labor
     where member_mid = p_mid and lcomcode = p_comcode and lscode = p_scode
       and coalesce(btrim(laboruse), '') = '';
    perform dblink_exec('pomini_term', format(
        'insert into plfacesite (member_mid, pliscode, dbaddress, regdate) '
        'values (%1$L, %2$L, %3$L, current_timestamp) '
        'on conflict (member_mid, pliscode) do update '
        '   set dbaddress = excluded.dbaddress, regdate = excluded.regdate; '
        'delete from plfaceauth where member_mid = %1$L and pliscode = %2$L; '
        'insert into plfaceauth (member_mid, pliscode, juno, rfcode, lname) '
        'select %1$L, %2$L, j, c, n from unnest(%4$L::text[], %5$L::text[], %6$L::text[]) as t(j, c, n)',
        p_mid, p_scode, left(coalesce(p_dbaddress, ''), 60), v_juno, v_card, v_name));
    return cardinality(v_juno);
end
$$;

revoke all on function pnmrfauthj(text, text, text, text) from public;
grant execute on function pnmrfauthj(text, text, text, text) to pomini_members;
comment on function pnmrfauthj(text, text, text, text) is
'pnmrfauthj(member, company, site, application server address): for a face-recognition site '
'(syschk 2) of the session''s member, records the site and address in the terminal database '
'(plfacesite) and replaces the site''s workers in progress there (plfaceauth: number without '
'"-", card, name). Returns the number of workers; 0 for any other site.';
