-- Member sessions run no statement text on another database. What the
-- databases read and write of each other goes through the owner's links
-- (postgres_fdw as pomini_link) in fixed statements and views that carry the
-- member's and the person's scope; the dblink functions are the owner's alone,
-- and the member roles' mappings of the dblink servers (which logged in as the
-- member's own role there) are gone.
do $$
declare
    f record;
    m record;
    s record;
begin
    for f in
        select p.oid::regprocedure as sig
        from pg_proc p
        join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'
        join pg_extension e on e.oid = d.refobjid and e.extname = 'dblink'
        where p.proname <> 'dblink_fdw_validator'
    loop
        execute format('revoke execute on function %s from public, pomini_members', f.sig);
    end loop;
    for m in
        select u.srvname, u.usename
        from pg_user_mappings u join pg_roles r on r.rolname = u.usename
        where u.srvname like 'pomini\_%' and not r.rolsuper and r.rolname like 'm\_%'
          and pg_has_role(r.oid, 'pomini_members', 'member')
    loop
        execute format('drop user mapping if exists for %I server %I', m.usename, m.srvname);
    end loop;
    for s in select srvname from pg_foreign_server where srvname like 'pomini\_%' loop
        execute format('revoke usage on foreign server %I from public, pomini_members', s.srvname);
    end loop;
end
$$;
