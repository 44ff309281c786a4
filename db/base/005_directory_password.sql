-- The directory row of a member is public to the login screen (select * from
-- member before login), so its password hash moves to a table only the owner
-- reads. Member sessions set their own through pomini_set_directory_password.

create table member_password (
    dirmid varchar(10) primary key references member (mid) on delete cascade,
    mpw varchar(72) not null
);
revoke all on member_password from public;

insert into member_password (dirmid, mpw)
select mid, pomini_hash(mpw) from member where mpw is not null
on conflict (dirmid) do nothing;

drop trigger if exists member_hash_passwords on member;
drop function if exists pomini_hash_member_passwords();
alter table member drop column mpw;

create or replace function pomini_check_member_password(p_mid text, p_pw text) returns boolean
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select coalesce((select pomini_password_matches(p_pw, mpw) from member_password
                     where dirmid = p_mid), false)
$$;

-- Sets the logged-in member's directory password (plain text is hashed).
create function pomini_set_directory_password(p_pw text) returns void
    language plpgsql security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
begin
    if me is null or p_pw is null then
        raise exception 'no member session or no password' using errcode = '42501';
    end if;
    insert into member_password (dirmid, mpw) values (me, pomini_hash(p_pw))
    on conflict (dirmid) do update set mpw = excluded.mpw;
end
$$;
revoke all on function pomini_set_directory_password(text) from public;
grant execute on function pomini_set_directory_password(text) to pomini_members;

