-- Passwords are kept as bcrypt hashes. Plain values written by the client are
-- hashed on the way in, so its insert and update statements keep working.
create or replace function pomini_is_hash(v text) returns boolean
    language sql immutable
as $$ select v ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$' $$;
