-- The operator notices the session's person has hidden ("다시 보지 않기"),
-- still running on p_since or later: the noticechk rows of his member and
-- user, the only member rows the login's notice window needs.  The window
-- asks the member database for them itself; the base database has no way
-- back into this one.  A session without a person has none.
create or replace function pomini_notice_marks(p_since text)
    returns table (program_prgcode varchar, ntdate varchar, ntno varchar, ntedate varchar)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select c.program_prgcode, c.ntdate, c.ntno, c.ntedate
      from noticechk c
     where c.nmid = pomini_mid()
       and c.nuser = nullif(coalesce(current_setting('pomini.user', true), ''), '')
       and c.ntedate >= p_since
$$;

revoke all on function pomini_notice_marks(text) from public;
grant execute on function pomini_notice_marks(text) to pomini_members;
