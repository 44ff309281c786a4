-- An ended session (logout, expiry clean-up, new password) is announced on the
-- channel pomini_session_end as "s <id>", so that each server forgets it at
-- once; the announcement leaves with the commit. Members cannot notify
-- (pg_notify is not theirs); the function runs as its owner.
create or replace function pomini_announce_session_end() returns trigger
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
begin
    perform pg_notify('pomini_session_end', 's ' || old.id);
    return null;
end
$$;

revoke all on function pomini_announce_session_end() from public;

drop trigger if exists pomini_session_announce on pomini_session;
create trigger pomini_session_announce after delete or update on pomini_session
    for each row execute function pomini_announce_session_end();
