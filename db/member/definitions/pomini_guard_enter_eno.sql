-- The company's business number, as a member session writes it, must be one
-- (check digit); whether another company holds it is the directory's answer
-- when the number follows there (pomini_sync_enter_directory.sql).
create or replace function pomini_guard_enter_eno() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if pomini_mid() is null or new.ecode <> '00' or coalesce(new.eno, '') = ''
       or (tg_op = 'UPDATE' and new.eno is not distinct from old.eno) then
        return new;
    end if;
    if not pomini_eno_valid(new.eno) then
        raise exception '사업자등록번호가 틀렸습니다.' using errcode = '22023';
    end if;
    return new;
end
$$;

drop trigger if exists enter_guard_eno on enter;
create trigger enter_guard_eno before insert or update of eno on enter
    for each row execute function pomini_guard_enter_eno();
