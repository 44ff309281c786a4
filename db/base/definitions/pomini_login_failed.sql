-- Counts a failed login of the member, person and address. A count whose last
-- failure is older than the window and the wait it earned starts again.
create or replace function pomini_login_failed(p_mid text, p_person text, p_address text,
                                               p_limit integer, p_window_s integer)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_login_failure
    where last_at < now() - make_interval(secs => p_window_s)
                          - make_interval(secs => pomini_login_delay(failures, p_limit,
                                                                     p_window_s));
    insert into pomini_login_failure (fail_mid, person, address, failures, first_at, last_at)
    values (p_mid, left(p_person, 48), left(p_address, 64), 1, now(), now())
    on conflict (fail_mid, person, address)
    do update set failures = pomini_login_failure.failures + 1, last_at = now();
$$;

revoke all on function pomini_login_failed(text, text, text, integer, integer) from public;
grant execute on function pomini_login_failed(text, text, text, integer, integer)
    to pomini_server;
