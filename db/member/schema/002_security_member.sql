-- Password triggers, checks and grants of this database; the shared
-- isolation rules and hash helpers are in common/002_security.sql.

grant select on ddd, nationalcode, boyuntax to pomini_members;
