-- Every member login: a connection limit, so that one member cannot take the
-- connections of the others, and timeouts that end what a session forgets.
-- New members get the same from provisioning.
create or replace function pomini_limit_member_role(p_role text) returns void
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    execute format('alter role %I connection limit 24', p_role);
    execute format('alter role %I set statement_timeout = %L', p_role, '60s');
    execute format('alter role %I set idle_in_transaction_session_timeout = %L', p_role, '60s');
    execute format('alter role %I set idle_session_timeout = %L', p_role, '900s');
end
$$;

revoke all on function pomini_limit_member_role(text) from public;
grant execute on function pomini_limit_member_role(text) to pomini_server;
