-- The wait after the last of `p_failures` failed logins, in seconds: none below
-- the limit, the window at it, doubling with each failure beyond (at most a day).
create or replace function pomini_login_delay(p_failures integer, p_limit integer,
                                              p_window_s integer) returns double precision
    language sql immutable
    set search_path = pg_catalog
as $$
    select case when p_failures < p_limit then 0::double precision
                else least(86400::double precision,
                           p_window_s * power(2::double precision,
                                              least(p_failures - p_limit, 20)))
           end
$$;

revoke all on function pomini_login_delay(integer, integer, integer) from public;
grant execute on function pomini_login_delay(integer, integer, integer) to pomini_server;
