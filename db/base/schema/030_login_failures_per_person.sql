-- Failed logins are counted per member, person and address: the member login
-- has person '', the user login 'A:<administrator ID>' or 'U:<user ID>'. One
-- person's mistypes on one PC lock neither another person nor another PC.
-- last_at times the growing wait after the limit (pomini_login_wait).
alter table pomini_login_failure add column if not exists person varchar(48) not null default '';
alter table pomini_login_failure add column if not exists last_at timestamptz;
update pomini_login_failure set last_at = first_at where last_at is null;
alter table pomini_login_failure alter column last_at set default now();
alter table pomini_login_failure alter column last_at set not null;
alter table pomini_login_failure drop constraint if exists pomini_login_failure_pkey;
alter table pomini_login_failure add primary key (fail_mid, person, address);

-- The rules with the person replace those without it.
drop function if exists pomini_login_wait(text, text, integer, integer);
drop function if exists pomini_login_failed(text, text, integer);
drop function if exists pomini_login_succeeded(text, text);
