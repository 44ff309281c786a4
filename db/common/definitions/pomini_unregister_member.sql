-- Removes a member's mapping, its member_role row and, with p_purge, every row
-- it owns in this database.
create or replace function pomini_unregister_member(p_mid text, p_purge boolean) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    keys constant text[] := array['member_mid', 'mid', 'tm_mid', 'site_member_mid', 'nmid', 'logmid'];
    rol text;
    t record;
    s record;
begin
    if p_mid !~ '^[A-Z0-9]{1,10}$' then
        raise exception 'invalid member id' using errcode = '22023';
    end if;
    rol := 'm_' || lower(p_mid);
    if p_purge then
        for t in
            select c.relname, (select a.attname from pg_attribute a
                               where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
                                 and a.attname::text = any (keys)
                               order by array_position(keys, a.attname::text) limit 1) as k
            from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname = 'public' and c.relkind in ('r', 'p')
              and c.relname not in ('member_role', 'schema_migrations')
        loop
            if t.k is not null then
                execute format('delete from %I where %I = $1', t.relname, t.k) using p_mid;
            end if;
        end loop;
    end if;
    for s in select srvname from pg_foreign_server where srvname like 'pomini\_%' loop
        execute format('drop user mapping if exists for %I server %I', rol, s.srvname)
;
    end loop;
    delete from member_role where mid = p_mid;
end
$$;

revoke all on function pomini_unregister_member(text, boolean) from public;
grant execute on function pomini_unregister_member(text, boolean) to pomini_server;
