-- Hex text (at most 50 characters) back to the number, at most 14 characters;
-- null when the text cannot be decrypted with the member's key. Decrypts only
-- what stands in the caller's own rows: a ciphertext taken from elsewhere
-- (another member, a copy) gives null.
create or replace function pomini_juno_decrypt(p_hex text) returns varchar
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
begin
    if p_hex is null or btrim(p_hex) = '' then
        return null;
    end if;
    if me is null or not exists (select from site where member_mid = me
                                 and (btrim(ssecno) = btrim(p_hex)
                                      or btrim(sadminjuno) = btrim(p_hex))) then
        return null;
    end if;
    return encode(decrypt(decode(left(btrim(p_hex), 50), 'hex'), pomini_juno_key(me), 'cast5'),
                  'escape')::varchar(14);
exception when others then
    return null;
end
$$;

revoke all on function pomini_juno_decrypt(text) from public;
grant execute on function pomini_juno_decrypt(text) to pomini_members;
