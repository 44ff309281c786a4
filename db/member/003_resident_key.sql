-- The key of the encrypted resident numbers (site administrator's number) stays
-- in the database; members reach it only through the functions below.

create table pomini_key (
    name text primary key,
    value text not null
);
revoke all on pomini_key from public;

-- A fresh installation gets a random 10-digit key; an existing one is set with
-- pomini-tool before any number is written.
insert into pomini_key (name, value)
select 'juno', lpad(((('x' || encode(gen_random_bytes(8), 'hex'))::bit(63)::bigint) % 10000000000)::text, 10, '0')
on conflict (name) do nothing;

create function pomini_juno_encrypt(p_plain text) returns text
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select case when p_plain is null or btrim(p_plain) = '' then p_plain
           else encode(encrypt(convert_to(p_plain, 'UTF8'),
                               convert_to((select value from pomini_key where name = 'juno'), 'UTF8'),
                               'cast5'), 'hex') end
$$;

-- Hex text (at most 50 characters) back to the number, at most 14 characters;
-- null when the text cannot be decrypted with the key.
create function pomini_juno_decrypt(p_hex text) returns varchar
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
begin
    if p_hex is null or btrim(p_hex) = '' then
        return null;
    end if;
    return encode(decrypt(decode(left(btrim(p_hex), 50), 'hex'),
                          convert_to((select value from pomini_key where name = 'juno'), 'UTF8'),
                          'cast5'), 'escape')::varchar(14);
exception when others then
    return null;
end
$$;

-- The site administrator's number as the site list shows it: the encrypted
-- column when set, else an older 50-character encrypted value, else the plain one.
create function pomini_site_adminjuno(p_ssecno text, p_sadminjuno text) returns varchar
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case
        when coalesce(btrim(p_ssecno), '') <> '' then pomini_juno_decrypt(p_ssecno)
        when length(btrim(coalesce(p_sadminjuno, ''))) = 50 then pomini_juno_decrypt(p_sadminjuno)
        else p_sadminjuno::varchar(14) end
$$;

revoke all on function pomini_juno_encrypt(text) from public;
revoke all on function pomini_juno_decrypt(text) from public;
revoke all on function pomini_site_adminjuno(text, text) from public;
grant execute on function pomini_juno_encrypt(text) to pomini_members;
grant execute on function pomini_juno_decrypt(text) to pomini_members;
grant execute on function pomini_site_adminjuno(text, text) to pomini_members;
