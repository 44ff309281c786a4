-- Password hashes leave the sessions' reach: the rule that secures every
-- member-keyed table after each migration also takes SELECT on the password
-- columns away from the member group (they keep INSERT and UPDATE, hashed by
-- the triggers). The function is the one of 002 with that step added.

-- The rules of this step are kept up to date in definitions/:
--   pomini_secure_tables.sql
