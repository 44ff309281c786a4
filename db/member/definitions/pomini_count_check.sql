-- Counts a check's outcome; refuses further checks after ten failures in
-- five minutes (the login allows five per address; these checks run inside a
-- member's own session, where a user may mistype on several screens).
create or replace function pomini_count_check(p_ok boolean) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    f record;
begin
    if me is null then
        return false;
    end if;
    select * into f from pomini_check_failure where check_mid = me;
    if found and f.first_at < now() - interval '5 minutes' then
        delete from pomini_check_failure where check_mid = me;
        found := false;
    end if;
    if found and f.failures >= 10 and f.first_at >= now() - interval '5 minutes' then
        raise exception '비밀번호 확인 실패가 너무 많습니다. 잠시 후 다시 시도하십시오.'
            using errcode = '42501';
    end if;
    if p_ok then
        delete from pomini_check_failure where check_mid = me;
    else
        insert into pomini_check_failure (check_mid, failures, first_at) values (me, 1, now())
        on conflict (check_mid) do update set failures = pomini_check_failure.failures + 1;
    end if;
    return p_ok;
end
$$;

revoke all on function pomini_count_check(boolean) from public;
