-- Every ended session is announced on the channel pomini_session_end, so that
-- each server forgets it at once instead of asking this database on every
-- call: "s <id>" for one session (logout, expiry clean-up, new password),
-- "m <member>" when the member's directory password goes or changes. The
-- announcement leaves with the commit. Members cannot notify (pg_notify is
-- not theirs); the functions run as their owner.

create or replace function pomini_announce_session_end() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    perform pg_notify('pomini_session_end', 's ' || old.id);
    return null;
end
$$;

create or replace function pomini_announce_member_sessions_end() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    perform pg_notify('pomini_session_end', 'm ' || old.dirmid);
    return null;
end
$$;

revoke all on function pomini_announce_session_end() from public;
revoke all on function pomini_announce_member_sessions_end() from public;

drop trigger if exists pomini_session_announce on pomini_session;
create trigger pomini_session_announce after delete or update on pomini_session
    for each row execute function pomini_announce_session_end();

drop trigger if exists member_password_announce on member_password;
create trigger member_password_announce after delete or update on member_password
    for each row execute function pomini_announce_member_sessions_end();
