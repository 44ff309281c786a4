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
