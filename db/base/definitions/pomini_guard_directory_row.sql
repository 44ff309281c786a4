-- The directory row routes the member's logins: its server, state and dates
-- are the operator's to change, and a member session cannot remove it and
-- write it again with other values.
create or replace function pomini_guard_directory_row() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if not has_function_privilege('pomini_mid()', 'execute') or pomini_mid() is null then
        return coalesce(new, old);
    end if;
    if tg_op = 'DELETE' or new.mserver is distinct from old.mserver
       or new.mchk is distinct from old.mchk or new.mid is distinct from old.mid then
        raise exception 'directory row of a member is read-only for its sessions'
            using errcode = '42501';
    end if;
    return new;
end
$$;

drop trigger if exists member_guard_directory on member;
create trigger member_guard_directory before update or delete on member
    for each row execute function pomini_guard_directory_row();
