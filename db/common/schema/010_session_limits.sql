-- What a member's or the anonymous session may reach besides the tables. A
-- request must leave nothing behind once it ends: no named database link, no
-- large object, no advisory lock, no listener, no changed setting. PUBLIC
-- loses the functions that keep such things; the server's own login and the
-- set-up (superuser) keep what they need.

-- Large objects, advisory locks (db migrate takes one), notifications and
-- setting changes (SET itself never passes the server's statement filter).
do $$
declare
    f record;
begin
    for f in
        select p.oid::regprocedure as sig
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'pg_catalog'
          and (p.proname in ('lo_from_bytea', 'lo_import', 'lo_export', 'lo_creat', 'lo_create',
                             'lo_open', 'lo_close', 'loread', 'lowrite', 'lo_lseek', 'lo_lseek64',
                             'lo_tell', 'lo_tell64', 'lo_truncate', 'lo_truncate64', 'lo_unlink',
                             'lo_get', 'lo_put', 'pg_notify', 'set_config')
               or p.proname like 'pg\_advisory\_%'
               or p.proname like 'pg\_try\_advisory\_%')
    loop
        execute format('revoke execute on function %s from public', f.sig);
    end loop;
end
$$;

-- Database links: only the one-call forms, whose connection ends with the
-- call, and only for members. Named connections (dblink_connect and the
-- calls that use one) outlive the request and are no one's but the owner's.
do $$
declare
    f record;
begin
    for f in
        select p.oid::regprocedure as sig, p.proname
        from pg_proc p
        join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'
        join pg_extension e on e.oid = d.refobjid and e.extname = 'dblink'
        where p.proname <> 'dblink_fdw_validator'
    loop
        execute format('revoke execute on function %s from public', f.sig);
        if f.sig::text in ('dblink(text,text)', 'dblink(text,text,boolean)',
                           'dblink_exec(text,text)', 'dblink_exec(text,text,boolean)') then
            execute format('grant execute on function %s to pomini_members', f.sig);
        end if;
    end loop;
end
$$;

-- A member's link mappings carry its own login's password: the catalog views
-- that show mapping options are hidden (the links read the mappings
-- themselves, without these views).
revoke select on pg_catalog.pg_user_mappings from public;
revoke select on information_schema.user_mapping_options, information_schema.user_mappings,
    information_schema._pg_user_mappings from public;

-- Who else is online, and how big other members' tables are, is not a
-- member's business: activity and table statistics are hidden, and pg_class
-- keeps its columns but the row counts and sizes.
revoke select on pg_catalog.pg_stat_activity, pg_catalog.pg_stat_all_tables,
    pg_catalog.pg_stat_user_tables, pg_catalog.pg_stat_sys_tables,
    pg_catalog.pg_statio_all_tables, pg_catalog.pg_statio_user_tables,
    pg_catalog.pg_stat_xact_all_tables, pg_catalog.pg_stat_xact_user_tables,
    pg_catalog.pg_stat_database from public;
do $$
declare
    cols text;
begin
    select string_agg(quote_ident(attname), ', ' order by attnum) into cols
    from pg_attribute
    where attrelid = 'pg_catalog.pg_class'::regclass and attnum > 0 and not attisdropped
      and attname not in ('reltuples', 'relpages', 'relallvisible');
    execute 'revoke select on pg_catalog.pg_class from public';
    execute format('grant select (%s) on pg_catalog.pg_class to public', cols);
end
$$;

-- Every member login: a connection limit, so that one member cannot take the
-- connections of the others, and timeouts that end what a session forgets.
-- The logins that exist already get them here; new members get the same from
-- provisioning (pomini_limit_member_role).
do $$
declare
    r record;
begin
    for r in select m.rolname from member_role m join pg_roles p on p.rolname = m.rolname loop
        execute format('alter role %I connection limit 24', r.rolname);
        execute format('alter role %I set statement_timeout = %L', r.rolname, '60s');
        execute format('alter role %I set idle_in_transaction_session_timeout = %L', r.rolname, '60s');
        execute format('alter role %I set idle_session_timeout = %L', r.rolname, '900s');
    end loop;
end
$$;
