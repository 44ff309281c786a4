-- Failed password checks in a member session are counted per caller (the
-- person of the session: 'A:<ID>', 'U:<ID>', '' for the member itself) and per
-- password checked ('M', 'A:<ID>', 'U:<ID>'): a correct check of one password
-- no longer clears the failures of another, and one person's mistypes lock
-- neither another person nor the user login (counted by the servers).
alter table pomini_check_failure add column if not exists caller varchar(48) not null default '';
alter table pomini_check_failure add column if not exists account varchar(48) not null default '';
alter table pomini_check_failure drop constraint if exists pomini_check_failure_pkey;
alter table pomini_check_failure add primary key (check_mid, caller, account);

-- The count with the password checked replaces the one without it.
drop function if exists pomini_count_check(boolean);
