-- Seconds this member, person and address must still wait (0: may try). Below
-- p_limit failures there is no wait; at the limit the wait is the window, and
-- it doubles with each failure after it (at most a day), counted from the
-- last failure.
create or replace function pomini_login_wait(p_mid text, p_person text, p_address text,
                                             p_limit integer, p_window_s integer) returns integer
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select greatest(1, ceil(extract(epoch from
                         last_at + make_interval(secs => pomini_login_delay(failures, p_limit,
                                                                             p_window_s))
                         - now())))::integer
                     from pomini_login_failure
                     where fail_mid = p_mid and person = left(p_person, 48)
                       and address = left(p_address, 64) and failures >= p_limit
                       and last_at + make_interval(secs => pomini_login_delay(failures, p_limit,
                                                                              p_window_s))
                           > now()), 0)
$$;

revoke all on function pomini_login_wait(text, text, text, integer, integer) from public;
grant execute on function pomini_login_wait(text, text, text, integer, integer) to pomini_server;
