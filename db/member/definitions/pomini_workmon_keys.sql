-- The keys of a set of daily rows.
create or replace function pomini_workmon_keys(p_rows workday[]) returns pomini_workmon_key[]
    language sql stable
    set search_path = pg_catalog, public
as $$
    select coalesce(array_agg(distinct row(d.member_mid, d.wdcomcode, left(d.wdnal, 6), d.wdscode,
                                           coalesce(d.wdsucode, ''), coalesce(d.wdccode, ''),
                                           coalesce(d.wdocode, ''), d.wdjuno)::pomini_workmon_key), '{}')
      from unnest(p_rows) d
     where d.wdnal ~ '^[0-9]{8}$'
$$;

revoke all on function pomini_workmon_keys(workday[]) from public;
