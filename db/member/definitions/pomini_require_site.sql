-- A site-bound user's session (pomini.site set by pomini_enter_scope) names no
-- other site. For the rules that take a site and reach the terminal and face
-- databases: each calls this with the site it is about to read or write there,
-- so that another site is refused (42501) rather than found empty.
create or replace function pomini_require_site(p_scode text) returns void
    language plpgsql stable
    set search_path = pg_catalog, public
as $$
declare
    v_site text := coalesce(current_setting('pomini.site', true), '');
begin
    if v_site <> '' and coalesce(p_scode, '') is distinct from v_site then
        raise exception 'the user''s own site only' using errcode = '42501';
    end if;
end
$$;

revoke all on function pomini_require_site(text) from public;
grant execute on function pomini_require_site(text) to pomini_members;
