-- pomini_require_found(n): raises no_data_found (P0002) when n is 0, so that
-- a batch whose read has gone meanwhile stops before it writes anything.
create or replace function pomini_require_found(p_count bigint) returns bigint
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(p_count, 0) = 0 then
        raise exception 'the terminal read is gone' using errcode = 'P0002';
    end if;
    return p_count;
end
$$;

revoke all on function pomini_require_found(bigint) from public;
grant execute on function pomini_require_found(bigint) to pomini_members;
