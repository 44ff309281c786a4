-- Ends the busy backends of the given member logins, in every database of the
-- cluster, whose transaction or statement began more than p_older_than ago.
-- Only member logins are touched, whatever the caller names. Returns how many.
create or replace function pomini_end_overdue(p_roles text[], p_older_than interval)
    returns integer
    language plpgsql
    security definer
    set search_path = pg_catalog
as $$
declare
    b record;
    n integer := 0;
begin
    if p_older_than is null or p_older_than < interval '1 second' then
        raise exception 'pomini_end_overdue: the age must be at least one second'
            using errcode = '22023';
    end if;
    for b in
        select a.pid
        from pg_stat_activity a
        join pg_roles r on r.oid = a.usesysid
        where a.usename = any (p_roles)
          and a.backend_type = 'client backend'
          and a.state is distinct from 'idle'
          and least(a.xact_start, a.query_start) < clock_timestamp() - p_older_than
          and a.pid <> pg_backend_pid()
          and not r.rolsuper
          and pg_has_role(r.oid, 'pomini_members', 'member')
    loop
        if pg_terminate_backend(b.pid) then
            n := n + 1;
        end if;
    end loop;
    return n;
end
$$;

alter function pomini_end_overdue(text[], interval) owner to pomini_reaper;
revoke all on function pomini_end_overdue(text[], interval) from public;
grant execute on function pomini_end_overdue(text[], interval) to pomini_server;
