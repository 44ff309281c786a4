-- Password checks and grants of this database; the shared
-- isolation rules and hash helpers are in common/002_security.sql.

grant select on serverinfo, notice to pomini_members;

-- Before login the base server may read only the server list, the directory
-- columns that route a member, business numbers (sign-up duplicate check) and
-- the operator notices.
do $$ begin execute format('grant connect on database %I to pomini_anon', current_database()); end $$;
grant usage on schema public to pomini_anon;
grant select on serverinfo, notice to pomini_anon;
grant select (mid, mserver, mchk, modate) on member to pomini_anon;
grant select (eno) on enter to pomini_anon;
