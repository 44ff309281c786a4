-- Exact comparison of a typed password with a stored hash (case matters).
create or replace function pomini_password_matches(typed text, stored text) returns boolean
    language sql stable
    set search_path = pg_catalog, public
as $$ select coalesce(typed is not null and pomini_is_hash(stored) and crypt(typed, stored) = stored, false) $$;
