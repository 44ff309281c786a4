-- A password of the member changes in a program user's session only in the
-- statement (or transaction) that proved the old one through this check:
-- 'A' the administrator's, 'M' the member's. The proof lasts until the
-- transaction ends.
create or replace function pomini_prove_password(p_kind text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    ok boolean;
begin
    ok := case p_kind when 'A' then pomini_check_admin_password(p_pw)
                      when 'M' then pomini_check_member_password(p_pw)
                      else false end;
    if ok then
        perform set_config(case p_kind when 'A' then 'pomini.proven_mmspw'
                                       else 'pomini.proven_mpw' end, 'yes', true);
    end if;
    return ok;
end
$$;

revoke all on function pomini_prove_password(text, text) from public;
grant execute on function pomini_prove_password(text, text) to pomini_members;
