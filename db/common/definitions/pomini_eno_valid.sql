-- A business number as the directory keeps it ("220-81-62517") or as ten
-- digits, whose last digit is the check digit of the other nine.
create or replace function pomini_eno_valid(p_eno text) returns boolean
    language plpgsql immutable
    set search_path = pg_catalog, public
as $$
declare
    digits text := replace(coalesce(p_eno, ''), '-', '');
    d int[];
    s int;
begin
    if digits !~ '^[0-9]{10}$' or coalesce(p_eno, '') !~ '^([0-9]{10}|[0-9]{3}-[0-9]{2}-[0-9]{5})$' then
        return false;
    end if;
    d := array(select substr(digits, i, 1)::int from generate_series(1, 10) i);
    s := d[1] + d[4] + d[7] + 3 * (d[2] + d[5] + d[8]) + 7 * (d[3] + d[6])
         + (5 * d[9]) / 10 + (5 * d[9]) % 10;
    return d[10] = (10 - s % 10) % 10;
end
$$;

revoke all on function pomini_eno_valid(text) from public;
grant execute on function pomini_eno_valid(text) to pomini_members, pomini_server;
