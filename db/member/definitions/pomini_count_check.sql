-- Counts a check's outcome per member, caller (the session's person) and the
-- password checked (`p_account`); refuses further checks of that password by
-- that caller after ten failures in five minutes (these checks run inside a
-- member's own session, where a user may mistype on several screens). Only a
-- correct check of the same password clears its count.
create or replace function pomini_count_check(p_account text, p_ok boolean) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_caller text := '';
    v_account text := left(coalesce(p_account, ''), 48);
    f record;
begin
    if me is null then
        return false;
    end if;
    if coalesce(current_setting('pomini.user', true), '') <> '' then
        v_caller := left(current_setting('pomini.kind', true) || ':'
                         || current_setting('pomini.user', true), 48);
    end if;
    select * into f from pomini_check_failure
    where check_mid = me and caller = v_caller and account = v_account;
    if found and f.first_at < now() - interval '5 minutes' then
        delete from pomini_check_failure
        where check_mid = me and caller = v_caller and account = v_account;
        found := false;
    end if;
    if found and f.failures >= 10 then
        raise exception '비밀번호 확인 실패가 너무 많습니다. 잠시 후 다시 시도하십시오.'
            using errcode = '42501';
    end if;
    if p_ok then
        delete from pomini_check_failure
        where check_mid = me and caller = v_caller and account = v_account;
    else
        insert into pomini_check_failure (check_mid, caller, account, failures, first_at)
        values (me, v_caller, v_account, 1, now())
        on conflict (check_mid, caller, account)
        do update set failures = pomini_check_failure.failures + 1;
    end if;
    return p_ok;
end
$$;

revoke all on function pomini_count_check(text, boolean) from public;
