-- Puts every member-keyed table of this database under forced row-level
-- security with DML-only grants, and takes SELECT on the password columns
-- away from the member group. Run after each migration, so a new table cannot
-- be forgotten.
create or replace function pomini_secure_tables() returns void
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    keys constant text[] := array['member_mid', 'mid', 'tm_mid', 'site_member_mid', 'nmid', 'logmid'];
    t record;
    k text;
begin
    for t in
        select c.oid, c.relname from pg_class c
        join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and c.relname not in ('member_role', 'schema_migrations')
    loop
        select a.attname into k from pg_attribute a
        where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
          and a.attname::text = any (keys)
        order by array_position(keys, a.attname::text)
        limit 1;
        if k is null then
            continue;
        end if;
        execute format('alter table %I enable row level security', t.relname);
        execute format('alter table %I force row level security', t.relname);
        execute format('revoke all on %I from public', t.relname);
        execute format('grant select, insert, update, delete on %I to pomini_members', t.relname);
        if k = 'mid' and exists (select from pg_attribute
                                 where attrelid = t.oid and attname = 'tmid' and not attisdropped) then
            -- Notices between members: the sender writes, both ends read, the
            -- receiver may mark them read, only the sender deletes.
            execute format('drop policy if exists pomini_own on %I', t.relname);
            execute format('drop policy if exists pomini_own_read on %I', t.relname);
            execute format('drop policy if exists pomini_own_insert on %I', t.relname);
            execute format('drop policy if exists pomini_own_update on %I', t.relname);
            execute format('drop policy if exists pomini_own_delete on %I', t.relname);
            execute format('create policy pomini_own_read on %I for select to pomini_members '
                           'using (mid = (select pomini_mid()) or tmid = (select pomini_mid()))',
                           t.relname);
            execute format('create policy pomini_own_insert on %I for insert to pomini_members '
                           'with check (mid = (select pomini_mid()))', t.relname);
            execute format('create policy pomini_own_update on %I for update to pomini_members '
                           'using (mid = (select pomini_mid()) or tmid = (select pomini_mid())) '
                           'with check (mid = (select pomini_mid()) or tmid = (select pomini_mid()))',
                           t.relname);
            execute format('create policy pomini_own_delete on %I for delete to pomini_members '
                           'using (mid = (select pomini_mid()))', t.relname);
        else
            execute format('drop policy if exists pomini_own on %I', t.relname);
            execute format('create policy pomini_own on %I for all to pomini_members '
                           'using (%I = (select pomini_mid())) with check (%I = (select pomini_mid()))',
                           t.relname, k, k);
        end if;
    end loop;
    -- Password hashes: written through the hashing triggers, never read by a
    -- session (the checks are functions of their own).
    for t in
        select c.relname, a.attname from pg_class c
        join pg_namespace n on n.oid = c.relnamespace
        join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and (c.relname, a.attname::text) in (('member', 'mpw'), ('member', 'mmspw'),
                                               ('puser', 'pupw'))
    loop
        select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into k
        from pg_attribute a
        where a.attrelid = format('public.%I', t.relname)::regclass and a.attnum > 0
          and not a.attisdropped and a.attname not in ('mpw', 'mmspw', 'pupw');
        execute format('revoke select on %I from pomini_members', t.relname);
        execute format('grant select (%s) on %I to pomini_members', k, t.relname);
    end loop;
end
$$;

revoke all on function pomini_secure_tables() from public;
