-- Plain passwords written by the client are hashed on the way in, so its
-- insert and update statements keep working.
create or replace function pomini_hash_member_passwords() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'INSERT' or new.mpw is distinct from old.mpw then
        new.mpw := pomini_hash(new.mpw);
    end if;
    if tg_op = 'INSERT' or new.mmspw is distinct from old.mmspw then
        new.mmspw := pomini_hash(new.mmspw);
    end if;
    return new;
end
$$;

drop trigger if exists member_hash_passwords on member;
create trigger member_hash_passwords before insert or update on member
    for each row execute function pomini_hash_member_passwords();
