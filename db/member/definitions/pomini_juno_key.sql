-- The cipher key of a member's numbers.
create or replace function pomini_juno_key(p_mid text) returns bytea
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case when value ~ '^[0-9]{10}$' then convert_to(value, 'UTF8')
           else substring(hmac(convert_to(coalesce(p_mid, ''), 'UTF8'), convert_to(value, 'UTF8'),
                               'sha256') from 1 for 16) end
    from pomini_key where name = 'juno'
$$;

revoke all on function pomini_juno_key(text) from public;
