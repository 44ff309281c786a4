-- The person behind a member session. After the user login the server enters
-- that person's scope on each connection it lends to the request:
-- pomini.user (the user's ID), pomini.kind ('A' administrator, 'U' program
-- user) and pomini.site (the site a site-bound user works at, '' otherwise).
-- A session cannot change them afterwards: set_config is not a member's and
-- SET never passes the server's statement filter; the only way in is the
-- function below, which refuses a second entry. The pool's reset clears them
-- before the connection serves anyone else. A session without a scope (the
-- member itself, before the user login) works as before.

create or replace function pomini_enter_scope(p_user text, p_admin boolean) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := '';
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
        select coalesce(btrim(puscode), '') into v_site
        from puser where member_mid = me and puid = p_user;
        if not found then
            raise exception 'unknown user' using errcode = '42501';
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

-- A site-bound user sees and writes only its site's rows. The policies are
-- restrictive, so they narrow the member's own policy and widen nothing; the
-- setting is read once per statement, and without a site they let every row
-- of the member through.
do $$
declare
    t record;
begin
    for t in
        select * from (values
            ('site', 'scode = @'),
            ('plsitetime', 'scode = @'),
            ('plsitetime2', 'scode = @'),
            ('plsitetime3', 'scode = @'),
            ('pltimetitle', 'scode = @'),
            ('subconst', 'site_scode = @'),
            ('labor', 'lscode = @'),
            ('pliworkday', 'pliwdscode = @'),
            ('plwork', 'plwscode = @'),
            ('pliworkmemo', 'plmscode = @'),
            ('workday', 'wdscode = @'),
            ('workmon', 'wmscode = @'),
            ('wagerun', 'wrscode = @')) as v(tbl, cond)
        where to_regclass('public.' || tbl) is not null
    loop
        execute format('drop policy if exists pomini_site on %I', t.tbl);
        execute format(
            'create policy pomini_site on %I as restrictive for all to pomini_members '
            'using ((select coalesce(current_setting(''pomini.site'', true), '''')) = '''' or %s) '
            'with check ((select coalesce(current_setting(''pomini.site'', true), '''')) = '''' or %s)',
            t.tbl,
            replace(t.cond, '@', ' (select current_setting(''pomini.site'', true))'),
            replace(t.cond, '@', ' (select current_setting(''pomini.site'', true))'));
    end loop;
end
$$;

-- A site-bound user brings workers of other sites to its own (the worker
-- chooser): the chooser's list of other sites and of their workers, and the
-- move itself, go through these functions, which show the chooser's columns
-- only and move workers only to the caller's site.
create or replace function pomini_chooser_sites(p_except text)
    returns table (sname varchar, scode varchar)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select s.sname, s.scode from site s
    where s.member_mid = pomini_mid() and s.snuse = '0' and s.scode <> p_except
    order by s.sname, s.scode
$$;
revoke all on function pomini_chooser_sites(text) from public;
grant execute on function pomini_chooser_sites(text) to pomini_members;

create or replace function pomini_chooser_workers(p_comcode text, p_scode text, p_except text)
    returns table (ljuno varchar, lname varchar, gubn text, lscode varchar, lonal1 varchar,
                   laboruse varchar, lmag varchar, lsecno text, ldumy text, sname varchar,
                   lccode varchar, cname varchar, locode varchar, oname varchar)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select l.ljuno, l.lname,
           case when l.lmag = '1' then '관리' when l.laboruse = '1' then '마감'
                when coalesce(trim(l.lonal), '') <> '' then '퇴사' else '' end,
           l.lscode, l.lonal1, l.laboruse, l.lmag, l.lsecno, l.ldumy, s.sname, l.lccode, c.cname,
           l.locode, o.oname
    from labor l
    left join site s on s.member_mid = l.member_mid and s.scode = l.lscode
    left join customer c on c.member_mid = l.member_mid and c.ccode = l.lccode
    left join occtype o on o.member_mid = l.member_mid and o.ocode = l.locode
    where l.member_mid = pomini_mid() and l.lcomcode = p_comcode
      and (coalesce(p_scode, '') = '' or l.lscode = p_scode)
      and (coalesce(p_except, '') = '' or coalesce(l.lscode, '') <> p_except)
    order by l.lname
$$;
revoke all on function pomini_chooser_workers(text, text, text) from public;
grant execute on function pomini_chooser_workers(text, text, text) to pomini_members;

-- One worker to site p_scode, with its move and history rows, whole or not
-- at all; the number of workers moved (0 or 1).
create or replace function pomini_move_worker(p_comcode text, p_juno text, p_scode text,
                                              p_user text, p_ip text) returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := coalesce(current_setting('pomini.site', true), '');
    v_user text := coalesce(nullif(current_setting('pomini.user', true), ''), p_user);
    n integer;
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    if v_site <> '' and p_scode is distinct from v_site then
        raise exception 'workers move to the user''s own site only' using errcode = '42501';
    end if;
    insert into labormove (member_mid, lmcomcode, lmuid, lmljuno, lmnal, lmpscode, lmnscode, lmip,
                           lmsecno, lmdumy)
    select member_mid, lcomcode, v_user, ljuno, to_char(localtimestamp, 'YYYYMMDD HH24:MI:SS'),
           lscode, p_scode, p_ip, lsecno, ldumy
    from labor where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    insert into history (member_mid, hcomcode, hjuno, hnal, hchk, hscode, hsucode, hccode, hocode,
                         hdt, hmupr, hupr, hsecno, hdumy)
    select member_mid, lcomcode, ljuno, to_char(localtimestamp, 'YYYYMMDD'), '2', p_scode, lsucode,
           lccode, locode, ldt, lmupr, lupr, lsecno, ldumy
    from labor where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    update labor set lscode = p_scode, laboruse = '', rfcode = ''
    where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    get diagnostics n = row_count;
    return n;
end
$$;
revoke all on function pomini_move_worker(text, text, text, text, text) from public;
grant execute on function pomini_move_worker(text, text, text, text, text) to pomini_members;

-- Users and their rights are the administrator's. A program user may mark
-- its own and other users' sign-in state (the login does), nothing else of a
-- user row.
create or replace function pomini_guard_user_rows() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') <> 'U' then
        return coalesce(new, old);
    end if;
    if tg_op <> 'UPDATE'
       or (to_jsonb(new) - 'puauthkey' - 'pustate' - 'pupw_set')
          is distinct from (to_jsonb(old) - 'puauthkey' - 'pustate' - 'pupw_set') then
        raise exception 'users are managed by the administrator' using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists puser_guard_rows on puser;
create trigger puser_guard_rows before insert or update or delete on puser
    for each row execute function pomini_guard_user_rows();

-- A password of the member changes in a program user's session only in the
-- statement (or transaction) that proved the old one through this check:
-- 'A' the administrator's, 'M' the member's. The proof lasts until the
-- transaction ends.
create or replace function pomini_prove_password(p_kind text, p_pw text) returns boolean
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    ok boolean;
begin
    ok := case p_kind when 'A' then pomini_check_admin_password(p_pw)
                      when 'M' then pomini_check_member_password(p_pw)
                      else false end;
    if ok then
        perform set_config(case p_kind when 'A' then 'pomini.proven_mmspw'
                                       else 'pomini.proven_mpw' end, 'yes', true);
    end if;
    return ok;
end
$$;
revoke all on function pomini_prove_password(text, text) from public;
grant execute on function pomini_prove_password(text, text) to pomini_members;

create or replace function pomini_guard_member_passwords() returns trigger
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(current_setting('pomini.kind', true), '') = 'U'
       and (new.mmsid is distinct from old.mmsid
            or (new.mpw is distinct from old.mpw
                and coalesce(current_setting('pomini.proven_mpw', true), '') <> 'yes')
            or (new.mmspw is distinct from old.mmspw
                and coalesce(current_setting('pomini.proven_mmspw', true), '') <> 'yes')) then
        raise exception 'the member''s passwords change only with the old one'
            using errcode = '42501';
    end if;
    return new;
end
$$;
drop trigger if exists member_guard_passwords on member;
create trigger member_guard_passwords before update on member
    for each row execute function pomini_guard_member_passwords();
