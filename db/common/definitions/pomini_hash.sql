-- Plain text to a bcrypt hash; a value that is a hash already is kept.
create or replace function pomini_hash(v text) returns text
    language sql volatile
    set search_path = pg_catalog, public
as $$ select case when v is null or pomini_is_hash(v) then v else crypt(v, gen_salt('bf', 8)) end $$;
