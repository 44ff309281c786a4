-- Row-level security shows a member only its own directory rows, so a member
-- changing its business number cannot see whether another member holds it.
-- This answers that one question and nothing else: a number counts as taken
-- once the operator has verified it for another member.
create or replace function pomini_eno_taken(p_eno text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select exists (select 1 from enter
                   where eno = p_eno and ecode = '00' and everified is not null
                     and member_mid is distinct from pomini_mid())
$$;

revoke all on function pomini_eno_taken(text) from public;
grant execute on function pomini_eno_taken(text) to pomini_members;
