-- Seconds this member and address must still wait (0: may try).
create or replace function pomini_login_wait(p_mid text, p_address text, p_limit integer,
                                             p_window_s integer) returns integer
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select greatest(1, ceil(extract(epoch from
                         first_at + make_interval(secs => p_window_s) - now())))::integer
                     from pomini_login_failure
                     where fail_mid = p_mid and address = p_address and failures >= p_limit
                       and first_at + make_interval(secs => p_window_s) > now()), 0)
$$;

revoke all on function pomini_login_wait(text, text, integer, integer) from public;
grant execute on function pomini_login_wait(text, text, integer, integer) to pomini_server;
