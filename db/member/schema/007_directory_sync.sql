-- The base directory keeps copies of the member password (in its owner-only
-- table, set through the directory's own function) and of the company's
-- business number and name; changes made in a member session follow there
-- through the member's own link (and fail with it, so the two never part
-- silently). Maintenance by the owner (no member session) is not copied.

-- The rules of this step are kept up to date in definitions/:
--   pomini_sync_member_directory.sql
--   pomini_sync_enter_directory.sql
