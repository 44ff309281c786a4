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
    update term_plfacesite set dbaddress = left(coalesce(p_dbaddress, ''), 60),
           regdate = current_timestamp
     where member_mid = p_mid and pliscode = p_scode;
    if not found then
        insert into term_plfacesite (member_mid, pliscode, dbaddress, regdate)
        values (p_mid, p_scode, left(coalesce(p_dbaddress, ''), 60), current_timestamp);
    end if;
    delete from term_plfaceauth where member_mid = p_mid and pliscode = p_scode;
    insert into term_plfaceauth (member_mid, pliscode, juno, rfcode, lname)
    select p_mid, p_scode, j, c, n from unnest(v_juno, v_card, v_name) as t(j, c, n);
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
