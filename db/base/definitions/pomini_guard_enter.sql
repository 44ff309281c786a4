-- The directory's business numbers: what a member session (or the member
-- database's link, copying a member's change) writes must be a number (check
-- digit) that no other member holds verified, and a changed number is a new
-- claim, unverified until the operator verifies it. The verification itself
-- is the operator's.
create or replace function pomini_guard_enter() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    if session_user <> 'pomini_link' and pomini_mid() is null then
        return new;
    end if;
    if tg_op = 'UPDATE' and new.eno is not distinct from old.eno then
        new.everified := old.everified;
        return new;
    end if;
    new.everified := null;
    if coalesce(new.eno, '') = '' then
        return new;
    end if;
    if not pomini_eno_valid(new.eno) then
        raise exception '사업자등록번호가 틀렸습니다.' using errcode = '22023';
    end if;
    if exists (select 1 from enter
               where eno = new.eno and ecode = '00' and everified is not null
                 and member_mid <> new.member_mid) then
        raise exception '이미 등록된 사업자등록번호 입니다.' using errcode = '23505';
    end if;
    return new;
end
$$;

drop trigger if exists enter_guard_eno on enter;
create trigger enter_guard_eno before insert or update on enter
    for each row execute function pomini_guard_enter();

revoke all on function pomini_guard_enter() from public;
