-- "m <member>" on the channel pomini_session_end when the member's directory
-- password goes or changes: every server forgets that member's sessions.
create or replace function pomini_announce_member_sessions_end() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    perform pg_notify('pomini_session_end', 'm ' || old.dirmid);
    return null;
end
$$;

revoke all on function pomini_announce_member_sessions_end() from public;

drop trigger if exists member_password_announce on member_password;
create trigger member_password_announce after delete or update on member_password
    for each row execute function pomini_announce_member_sessions_end();
