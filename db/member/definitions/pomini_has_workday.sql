-- Whether a worker has a daily wage row on a date at any site of the member:
-- "근로자 추가" adds a row only for a worker without one. A site-bound user's
-- own policy hides the rows of the other sites, so this owner function
-- answers the existence alone.
create or replace function pomini_has_workday(p_comcode text, p_date text, p_juno text)
    returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select exists (select from workday w
                    where w.member_mid = pomini_mid() and w.wdcomcode = p_comcode
                      and w.wdnal = p_date and w.wdjuno = p_juno)
$$;

revoke all on function pomini_has_workday(text, text, text) from public;
grant execute on function pomini_has_workday(text, text, text) to pomini_members;
