-- The member row's routing and state columns are the operator's.
create or replace function pomini_guard_member_row() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if not has_function_privilege('pomini_mid()', 'execute') or pomini_mid() is null then
        return coalesce(new, old);
    end if;
    if tg_op = 'DELETE' or new.mid is distinct from old.mid or new.medate is distinct from old.medate
       or new.mchk is distinct from old.mchk or new.mserver is distinct from old.mserver then
        raise exception 'these member columns are read-only for its sessions'
            using errcode = '42501';
    end if;
    return new;
end
$$;

drop trigger if exists member_guard_row on member;
create trigger member_guard_row before update or delete on member
    for each row execute function pomini_guard_member_row();
