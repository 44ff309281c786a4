-- A resident number encrypted under the logged-in member's key, as hex text.
create or replace function pomini_juno_encrypt(p_plain text) returns text
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select case when p_plain is null or btrim(p_plain) = '' then p_plain
           else encode(encrypt(convert_to(p_plain, 'UTF8'), pomini_juno_key(pomini_mid()), 'cast5'),
                       'hex') end
$$;

-- The same for the owner's maintenance (imports, tests), which writes numbers
-- of a member it names.
create or replace function pomini_juno_encrypt(p_plain text, p_mid text) returns text
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case when p_plain is null or btrim(p_plain) = '' then p_plain
           else encode(encrypt(convert_to(p_plain, 'UTF8'), pomini_juno_key(p_mid), 'cast5'),
                       'hex') end
$$;

revoke all on function pomini_juno_encrypt(text) from public;
grant execute on function pomini_juno_encrypt(text) to pomini_members;
revoke all on function pomini_juno_encrypt(text, text) from public;
