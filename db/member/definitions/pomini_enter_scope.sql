-- The person behind a member session. After the user login the server enters
-- that person's scope on each connection it lends to the request:
-- pomini.user (the user's ID), pomini.kind ('A' administrator, 'U' program
-- user) and pomini.site (the site a site-bound user works at, '' otherwise).
-- A session cannot change them afterwards: set_config is not a member's and
-- SET never passes the server's statement filter; the only way in is this
-- function, which refuses a second entry. The pool's reset clears them before
-- the connection serves anyone else. The server runs no SQL text of a session
-- without a person. Entry is checked on each request, so a user removed
-- (42501) or switched off (pnuse '1', 28000) after the login is refused at
-- the next call.
create or replace function pomini_enter_scope(p_user text, p_admin boolean) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := '';
    v_off boolean;
begin
    if me is null or coalesce(p_user, '') = '' then
        raise exception 'no member session or no user' using errcode = '42501';
    end if;
    if coalesce(current_setting('pomini.user', true), '') <> '' then
        raise exception 'this session already has its user' using errcode = '42501';
    end if;
    if p_admin then
        if not exists (select from member where mid = me and mmsid = p_user) then
            raise exception 'unknown administrator' using errcode = '42501';
        end if;
    else
        select coalesce(btrim(puscode), ''), coalesce(pnuse, '') = '1' into v_site, v_off
        from puser where member_mid = me and puid = p_user;
        if not found then
            raise exception 'unknown user' using errcode = '42501';
        end if;
        if v_off then
            raise exception 'user switched off' using errcode = '28000';
        end if;
    end if;
    perform set_config('pomini.user', p_user, false);
    perform set_config('pomini.kind', case when p_admin then 'A' else 'U' end, false);
    perform set_config('pomini.site', v_site, false);
    return true;
end
$$;

revoke all on function pomini_enter_scope(text, boolean) from public;
grant execute on function pomini_enter_scope(text, boolean) to pomini_members;
