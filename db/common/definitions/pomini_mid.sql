-- The member ID of the logged-in role (null for any other role).
create or replace function pomini_mid() returns varchar
    language sql stable security definer
    set search_path = pg_catalog, public
as $$ select mid from public.member_role where rolname = session_user $$;

revoke all on function pomini_mid() from public;
grant execute on function pomini_mid() to pomini_members;
