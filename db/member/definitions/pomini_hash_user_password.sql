-- The same for a program user's password.
create or replace function pomini_hash_user_password() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'INSERT' or new.pupw is distinct from old.pupw then
        new.pupw := pomini_hash(new.pupw);
    end if;
    return new;
end
$$;

drop trigger if exists puser_hash_password on puser;
create trigger puser_hash_password before insert or update on puser
    for each row execute function pomini_hash_user_password();
