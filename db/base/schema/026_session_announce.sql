-- Every ended session is announced on the channel pomini_session_end, so that
-- each server forgets it at once instead of asking this database on every
-- call: "s <id>" for one session (logout, expiry clean-up, new password),
-- "m <member>" when the member's directory password goes or changes. The
-- announcement leaves with the commit. Members cannot notify (pg_notify is
-- not theirs); the functions run as their owner.

-- The rules of this step are kept up to date in definitions/:
--   pomini_announce_session_end.sql
--   pomini_announce_member_sessions_end.sql
