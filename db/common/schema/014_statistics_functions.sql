-- The catalog views of activity and table statistics are hidden (010), but the
-- functions behind them answer anyone: pg_stat_get_activity(null) lists every
-- member's sessions and statements, pg_stat_get_live_tuples and the size
-- functions give the row counts and sizes of whole tables, all members
-- together, and pg_locks shows the other sessions' locks. PUBLIC loses them.
-- The overdue reaper (pomini_end_overdue runs as pomini_reaper) keeps what
-- pg_stat_activity needs; the set-up (superuser) keeps everything.
do $$
declare
    f record;
begin
    for f in
        select p.oid::regprocedure as sig
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'pg_catalog'
          and (p.proname like 'pg\_stat\_get\_%'
               or p.proname in ('pg_stat_have_stats', 'pg_relation_size', 'pg_total_relation_size',
                                'pg_table_size', 'pg_indexes_size', 'pg_database_size',
                                'pg_tablespace_size', 'pg_lock_status', 'pg_blocking_pids',
                                'pg_safe_snapshot_blocking_pids'))
    loop
        execute format('revoke execute on function %s from public', f.sig);
    end loop;
end
$$;
revoke select on pg_catalog.pg_locks from public;

grant execute on function pg_catalog.pg_stat_get_activity(integer) to pomini_reaper;
