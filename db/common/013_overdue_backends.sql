-- A member's statement can outlive its request. A database link waits for the
-- linked database without heeding a cancel or a statement timeout, and the link
-- text itself may turn the linked session's timeout off; the member's local
-- session then waits as long. Each server therefore ends, every second or so,
-- the backends of the members it serves that are still busy in a transaction or
-- statement older than any of its requests may last: no request can still be
-- waiting on them. Ending the linked backend also frees the local one.

do $$
begin
    if not exists (select from pg_roles where rolname = 'pomini_reaper') then
        create role pomini_reaper nologin;
    end if;
end
$$;
grant pg_signal_backend, pg_read_all_stats to pomini_reaper;
grant select on pg_catalog.pg_stat_activity to pomini_reaper;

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
