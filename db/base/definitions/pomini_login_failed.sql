-- Counts a failed login of the member and address in the window.
create or replace function pomini_login_failed(p_mid text, p_address text, p_window_s integer)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_login_failure where first_at < now() - make_interval(secs => p_window_s);
    insert into pomini_login_failure (fail_mid, address, failures, first_at)
    values (p_mid, left(p_address, 64), 1, now())
    on conflict (fail_mid, address) do update set failures = pomini_login_failure.failures + 1;
$$;

revoke all on function pomini_login_failed(text, text, integer) from public;
grant execute on function pomini_login_failed(text, text, integer) to pomini_server;
