-- The site administrator's number as the site list shows it: the encrypted
-- column when set, else an older 50-character encrypted value, else the plain one.
create or replace function pomini_site_adminjuno(p_ssecno text, p_sadminjuno text) returns varchar
    language sql stable
    set search_path = pg_catalog, public
as $$
    select case
        when coalesce(btrim(p_ssecno), '') <> '' then pomini_juno_decrypt(p_ssecno)
        when length(btrim(coalesce(p_sadminjuno, ''))) = 50 then pomini_juno_decrypt(p_sadminjuno)
        else p_sadminjuno::varchar(14) end
$$;

revoke all on function pomini_site_adminjuno(text, text) from public;
grant execute on function pomini_site_adminjuno(text, text) to pomini_members;
