-- A successful login clears the failures of that member, person and address
-- only: no other person's or address's count.
create or replace function pomini_login_succeeded(p_mid text, p_person text, p_address text)
    returns void
    language sql volatile security definer
    set search_path = pg_catalog, public
as $$
    delete from pomini_login_failure
    where fail_mid = p_mid and person = left(p_person, 48) and address = left(p_address, 64)
$$;

revoke all on function pomini_login_succeeded(text, text, text) from public;
grant execute on function pomini_login_succeeded(text, text, text) to pomini_server;
